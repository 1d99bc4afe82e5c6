/* The whole flat C boundary of the native layer: shell, elements, controls, canvas and images. */
#ifndef VURO_XAML_XAML_H
#define VURO_XAML_XAML_H

#include "vuro/xaml/canvas.h"
#include "vuro/xaml/controls.h"
#include "vuro/xaml/elements.h"
#include "vuro/xaml/images.h"
#include "vuro/xaml/shell.h"
#include "vuro/xaml/types.h"

#endif
