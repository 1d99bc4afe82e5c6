/* The whole flat C boundary of the native layer. */
#ifndef VURO_XAML_XAML_H
#define VURO_XAML_XAML_H

#include "vuro/xaml/accessibility.h"
#include "vuro/xaml/canvas.h"
#include "vuro/xaml/controls.h"
#include "vuro/xaml/element_utilities.h"
#include "vuro/xaml/elements.h"
#include "vuro/xaml/images.h"
#include "vuro/xaml/inspector.h"
#include "vuro/xaml/list.h"
#include "vuro/xaml/menus.h"
#include "vuro/xaml/navigation.h"
#include "vuro/xaml/presentations.h"
#include "vuro/xaml/probe.h"
#include "vuro/xaml/shell.h"
#include "vuro/xaml/shell_services.h"
#include "vuro/xaml/snapshots.h"
#include "vuro/xaml/toolbar.h"
#include "vuro/xaml/transfer.h"
#include "vuro/xaml/tree.h"
#include "vuro/xaml/types.h"
#include "vuro/xaml/windows.h"

#endif
