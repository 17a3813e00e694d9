! Printed pages at 300 dpi, with widths below and above the page.
TITLE Printed at 300 dpi
Y1=EXP(-X/3)*COS(2*X)
DOMAIN 0,10
LABEL ON
WF1 4
PRINT ON
PRES 300
PDEVICE page-a.pcl
PLOT
WIDTH 3
PDEVICE page-b.pcl
Y2=-EXP(-X/3)
GRID ON
PLOT
WIDTH 20
PDEVICE page-c.pcl
PLOT
PRINT OFF
PDEVICE page-d.pcl
PLOT
