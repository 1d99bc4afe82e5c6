/* The boundary headers must stay plain C. */
#include "vuro/xaml/xaml.h"

int vuro_xaml_header_is_c(void) {
    VuroXamlChrome chrome = {0, 0, 0, 1, 1, 0, 0.0, 0.0};
    VuroXamlBytes bytes = {0, 0};
    return chrome.resizable + (int)bytes.length + (int)sizeof(VuroXamlHandle);
}
