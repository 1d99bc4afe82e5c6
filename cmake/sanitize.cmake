# PELLIX_SANITIZE: every target of the project built with AddressSanitizer
# and UndefinedBehaviorSanitizer, for scripts/sanitize. Frame pointers keep
# the reports' stacks whole and cheap to take; line tables (-g1) give them
# file and line without the cost of full debug information. An undefined
# behaviour ends the program at once (-fno-sanitize-recover), as an
# AddressSanitizer report does, so that a test cannot pass over one and the
# first report is the one to read.
add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=undefined
                    -fno-omit-frame-pointer -fno-optimize-sibling-calls -g1)
add_link_options(-fsanitize=address,undefined)
