TITLE Normal probability distribution function
Y=NORMAL(X)
DOMAIN -4,4
NUMPOINTS 150
PLOT
! Press F5 again for another example, or enter your own commands.
