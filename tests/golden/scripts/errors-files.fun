! Files that cannot be read or written. A DO that fails ends the command
! file, so it comes last.
DATA nosuchdata
DATA bad
TAB
DATA
SAVE nosuchdir/x
PRINT ON
PDEVICE nosuchdir/page.pcl
Y1=X
PLOT
PRINT OFF
WIDTH 0
PRINT ON
PDEVICE zero.pcl
PLOT
WIDTH -3
PDEVICE negative.pcl
PLOT
WIDTH 8
PDEVICE good.pcl
PLOT
DO
DO nosuchfile
CALC 1
