! Expressions the compiler or the evaluator refuses.
Y1=SIN(X
Y1=SIN X)
Y1=X+
Y1=*X
Y1=FOO(X)
Y1=X Y
Y1=1E999
Y1=SIN(X,2)
Y1=PULSE(X)
Y1=3..5
Y1=X^^2
Y1=(((((((((((((((((((((((((((((((((((((((X)))))))))))))))))))))))))))))))))))))))
Y1=P9*X
CALC P9
CALC 1/(1-1)
CALC LOG(0)
CALC EXP(1000)
CALC GAMMA(0)
CALC FAC(-1)
CALC ASIN(2)
CALC 10^400
CALC INT(3.7)+ABS(-2)
Y1=1/X
DOMAIN -1,1
NUMPOINTS 3
TAB
PLOT
Y1=SQRT(X)
TAB
Y1=LOG(X)
DOMAIN 1,2
Y2=1/(X-1.5)
NUMPOINTS 3
TAB
