Y=SIN(T)^3
X=COS(T)^3
CF1 2
DOMAIN 0,4000
NUMPOINTS 500
AXES OFF
COMMONSCALE ON
PLOT
! Press F5 again for another example, or enter your own commands.
