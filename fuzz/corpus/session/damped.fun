! Damped oscillation with its envelope.
! Run it with:  kelvorin damped   (or DO DAMPED inside the program)
TITLE Damped oscillation and its envelope
Y1 = EXP(-P0*X) * COS(P1*X)
Y2 = EXP(-P0*X)
Y3 = -EXP(-P0*X)
P0 0.2       ! damping
P1 2         ! angular frequency
CF2 8
CF3 8
DOMAIN 0, 6*PI
NUMPOINTS 300
GRID ON
PLOT
