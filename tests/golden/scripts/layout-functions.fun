! golden: --png picture-%d.png --size 480x360 --text text-%d.txt --cells 60x20 --color=always
TITLE Four functions
GRID ON
Y1=SIN(X)
Y2=COS(X)
Y3=SIN(2*X)/2
Y4=J0(X)
NUMPOINTS 400
PLOT
LEGEND OFF
YRANGE -0.5,0.5
DOMAIN -1E-9,1E-9
PLOT
