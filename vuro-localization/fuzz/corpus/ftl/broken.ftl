### r
## g
# c
a = x } y
b = { 1 ->
   *[one] x }
  junk
c =
    first

      second
