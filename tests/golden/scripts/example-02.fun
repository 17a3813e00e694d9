Title Air Pressure (PSI) at Altitude (ft/1000)
y=14.7*exp(-.038508*x)
GRID ON
DOMAIN 0,50
PLOT
! Press F5 again for another example, or enter your own commands.
