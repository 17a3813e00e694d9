TITLE Second and third order Butterworth filters
Y1=1/SQRT(1+(X/2000)^4)
Y2=1/SQRT(1+(X/2000)^6)
DOMAIN 0,8000
GRID ON
PLOT
! Press F5 again for another example, or enter your own commands.
