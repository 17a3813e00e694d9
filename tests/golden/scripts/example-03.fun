TITLE Boiling point of water vs. pressure
y = -3227 / LOG(X/1698) - 459.7
CF1 2
DOMAIN 2,15
GRID ON
PLOT
! Press F5 again for another example, or enter your own commands.
