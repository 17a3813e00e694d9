// Sending a finished page to the printer as one HP LaserJet PCL raster job:
// reset, raster resolution, the picture centred on an 8 x 10 inch area
// (positions in 1/300 inch), start raster, one uncompressed transfer per row
// without its trailing zero bytes, end raster, form feed, reset.
//
// send_page opens the device, writes the job and closes it. It never ends
// the program: a device that cannot be opened shows "Cannot open printer: %s",
// a failed write or close shows "Error writing to printer: %s", a page that
// recorded a failure shows that failure; each returns false. The bitmap is
// left unchanged.
#pragma once

#include <string>

#include "core/messages.h"
#include "printer/printer_port.h"
#include "printer/raster_canvas.h"

namespace kelvorin {

// Writes the whole job to an open port; false on a write error.
bool write_pcl_page(const RasterCanvas& canvas, PrinterPort& port);

// Opens device_name (through the launcher for the system printer), writes
// the page and closes the device.
bool send_page(const RasterCanvas& canvas, const std::string& device_name, Messages& messages,
               SpoolerLauncher& launcher);

// The same with the real spooler launcher.
bool send_page(const RasterCanvas& canvas, const std::string& device_name, Messages& messages);

}  // namespace kelvorin
