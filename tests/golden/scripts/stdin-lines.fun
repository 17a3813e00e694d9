! Lines continued with a trailing dash, comments, blanks and an EXIT.
   ! indented comment
Y1 = SIN(X) + -
     COS(X)
DOMAIN 0,-
1
NUMPOINTS 4
TAB
CALC 1+2+3
EXIT
CALC 99
