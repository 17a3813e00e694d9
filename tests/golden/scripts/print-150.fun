! Printed pages at 150 dpi: default width, a narrow one and a wide one.
TITLE Printed at 150 dpi
Y1=SIN(X)
Y2=X/5
DOMAIN -5,5
GRID ON
PRINT ON
PRES 150
PDEVICE page-a.pcl
PLOT
WIDTH 4
PDEVICE page-b.pcl
LABEL OFF
PLOT
WIDTH 10
PDEVICE page-c.pcl
R1=2+SIN(6*A)
DOMAIN 0,2*PI
COMMONSCALE ON
PLOT
