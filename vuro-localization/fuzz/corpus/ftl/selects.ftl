-brand = { $case ->
   *[nom] Vuro
    [gen] Vuros
}
    .gender = f
items = { $count ->
    [one] one item
    [few] { NUMBER($count, minimumFractionDigits: 1) } items
   *[other] { $count } items of { -brand(case: "gen") }
}
    .title = { DATETIME($when, dateStyle: "long") } by { $name }
ref = { items } { items.title } { "\u00e9\U01F600" } {{ -1.50 }}
