a = { b }
b = { a }
c = { missing } { $none } { -none } { NOPE() }
