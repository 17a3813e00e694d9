! LIST ON with computed points, and a point computation that fails.
Y1=1/X
Y2=SQRT(X)
DOMAIN -1,1
NUMPOINTS 5
LIST ON
TAB
PLOT
Y1=LOG(X)
DOMAIN -2,-1
TAB
PLOT
