TITLE Hypocycloid of four cusps (Astroid)
CTITLE 4
Y=SIN(T)^3
X=COS(T)^3
CF1 2
DOMAIN 0,2*PI
LABEL OFF
CAXES 1
COMMONSCALE ON
PLOT
! Press F5 again for another example, or enter your own commands.
