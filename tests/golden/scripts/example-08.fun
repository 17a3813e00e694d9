TITLE Bessel function.  First kind, order 0.
Y=J0(X)
DOMAIN -10,10
PLOT
! Press F5 again for another example, or enter your own commands.
