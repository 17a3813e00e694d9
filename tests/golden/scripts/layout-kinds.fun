! golden: --png picture-%d.png --size 320x200 --theme dark --text text-%d.txt --cells 50x14
TITLE A rose
R=COS(3*A)
NUMPOINTS 300
PLOT
TITLE Measured
DATA measure
PLOT
TITLE
X=COS(3*T)
Y=SIN(2*T)
DOMAIN 0,6.3
COMMONSCALE ON
LABEL OFF
PLOT
