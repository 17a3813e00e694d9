TITLE Cubic equation: Y = 2*X^3 + 50*X^2 + 100*X + 5000
Y=2*X^3+50*X^2+100*X+5000
DOMAIN -30,18
GRID ON
PLOT
! Press F5 again for another example, or enter your own commands.
