#include "commands/data_file.h"

#include <cstdio>

#include "commands/arguments.h"
#include "commands/file_search.h"

namespace kelvorin {

void read_data_file(Session& session, char* argument) {
    PlotSettings& settings = session.settings;
    argument = skip_blanks(argument);
    if (*argument == '\0') {
        session.messages.show_message("Data file name must be specified");
        return;
    }
    const std::string name(argument);
    // A name longer than the recorded field is refused whole: a shortened
    // name would make SAVE write the wrong file.
    if (name.size() > kMaxDataFileName) {
        session.messages.show_message("Unable to open data file");
        return;
    }
    settings.data_file_name = name;
    FileHandle file = open_in_search_path(add_default_extension(name, ".DAT"), "r", false,
                                          session.search_directory, session.messages);
    if (!file) {
        session.messages.show_message("Unable to open data file");
        return;
    }

    settings.data_count = 0;
    while (settings.data_count < kMaxPoints) {
        double x = 0.0;
        double y = 0.0;
        // A final X without its Y is not a point: only whole pairs count.
        if (std::fscanf(file.get(), "%lf %lf", &x, &y) != 2) break;
        const auto row = static_cast<std::size_t>(settings.data_count);
        session.points.x_values[row][0] = x;
        session.points.y_values[row][0] = y;
        ++settings.data_count;
    }
    if (settings.data_count == kMaxPoints) {
        double extra = 0.0;
        if (std::fscanf(file.get(), "%lf", &extra) == 1) {
            session.messages.show_message(format_text("File has more than %ld data points", static_cast<long>(kMaxPoints)));
            return;
        }
    }
    file.reset();
    if (!session.command_file_running() || settings.list_on) {
        session.messages.show_message(format_text("%ld data values read", static_cast<long>(settings.data_count)));
    }
    set_plot_kind(settings, kKindData, kNoSlotKept);
}

}  // namespace kelvorin
