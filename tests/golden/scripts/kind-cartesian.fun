! Cartesian functions: trace, table, plots with and without labels.
TITLE Two curves and a line
Y1=X^2-2
Y3=SIN(X)*3
Y4=X/2
CF3 4
WF1 3
DOMAIN -2,3
NUMPOINTS 25
GRID ON
ORIGIN ON
DB ON
TAB
PLOT
LABEL OFF
PLOT
DB OFF
TAB
PLOT
AXES OFF
TITLE
PLOT 3
