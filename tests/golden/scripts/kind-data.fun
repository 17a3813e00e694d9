! Points read from a data file.
TITLE Measured growth
DATA measure
DB ON
TAB
PLOT
GRID ON
PLOT
DB OFF
TAB
PLOT
LIST ON
PLOT
