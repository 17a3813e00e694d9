TITLE Reciprocal of Gamma function
Y=GAMMAI(X)
DOMAIN -4,6
GRID ON
PLOT
! Press F5 again for another example, or enter your own commands.
