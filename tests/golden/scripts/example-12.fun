R=2*SIN(2*A)
CF1 3
DOMAIN 0,2000
NUMPOINTS 500
AXES OFF
PLOT
! Press F5 again for another example, or enter your own commands.
