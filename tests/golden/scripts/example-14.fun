Y=5*SIN(T)-SIN(5*T)
X=5*COS(T)-COS(5*T)
CF1 3
DOMAIN 0,6000
NUMPOINTS 400
AXES OFF
COMMONSCALE ON
PLOT
! Press F5 again for another example, or enter your own commands.
