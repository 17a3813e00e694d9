! A polar rose and an epicycloid drawn parametrically; the long definition
! shows a command continued over two lines with a trailing "-".
TITLE Polar rose
R = 2*SIN(4*A)
DOMAIN 0,2*PI
NUMPOINTS 400
COMMONSCALE ON
PLOT
RESET
TITLE Epicycloid
Y = 5*SIN(T) - -
    SIN(5*T)
X = 5*COS(T) - COS(5*T)
DOMAIN 0,2*PI
NUMPOINTS 400
COMMONSCALE ON
PLOT
