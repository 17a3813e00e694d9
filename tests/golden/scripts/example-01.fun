TITLE Damped oscillations
Y = EXP(-.2*X)*COS(X)
DOMAIN 0,6*PI
PLOT
! Press F5 again for another example, or enter your own commands.
