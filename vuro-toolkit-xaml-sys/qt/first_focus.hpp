// A window shown and activated with nothing in it holding the keyboard gives
// it to its first Tab stop, as the desktop the layer stands for does, and as
// the program gives a control the keyboard: a ring shows only where the last
// press was a key's (at a start there was none).
// The window's content is mounted after it is shown, so the first Tab stop is
// looked for once the calls the program posted have run, and again as more
// content joins while the window still waits. A window that is no longer the
// active one, or that got the keyboard some other way meanwhile, waits no
// more; later activations restore what the window had, as Qt does.
#pragma once

class QWidget;

namespace vuro::xaml::qt {

// The window was activated.
void give_first_focus_once_active(QWidget* window);

// An element joined or was shown in its window.
void first_focus_content_changed(const QWidget* element);

// Whether the window still waits for its first control. Qt's activation may
// give it one first, with a reason that reads as a window coming back to the
// front: that is still the window's first focus, and its ring follows the
// last press as this layer's own first focus does.
bool awaits_first_focus(const QWidget* window);

}  // namespace vuro::xaml::qt
