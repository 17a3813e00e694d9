TITLE Fourier series approximation of square wave
Y1 = SIN(X) + SIN(3*X)/3 + SIN(5*X)/5 + SIN(7*X)/7
Y2 = PULSE(0,X,PI) - PULSE(PI,X,2*PI)
DOMAIN .001,2*PI+.001
NUM 200
GRID ON
PLOT
! Press F5 again for another example, or enter your own commands.
