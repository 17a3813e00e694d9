! Measured points from measure.dat, listed as a table and plotted.
TITLE Measured growth
DATA measure
TAB
GRID ON
PLOT
