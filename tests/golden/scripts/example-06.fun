TITLE Fourth order Chebyshev low-pass filter
y=1/SQRT(1+P0^2*T(P1,X/P3)^2)
DOMAIN 0,4000
P0 0.5
P1 4
P3 2000
PLOT
! Press F5 again for another example, or enter your own commands.
