// The virtualised list as a screen reader meets it: a list whose items are
// its realised rows, in row order, each named by its content (the name
// given to a piece of it, else the texts it shows) and marked selectable,
// selected and focused as the list's own marks say; a section's header row
// reads as a heading, which is not chosen. Rows that have no cell
// have no content to name, so they have no item either; the realised rows
// cover the viewport and half a viewport on either side, so the row the
// keyboard is on always has one.
#pragma once

#include <cstdint>
#include <vector>

#include <QPointer>
#include <QString>
#include <QWidget>

namespace vuro::xaml::qt {

class CellContainer;

// What the list's accessible interface reads from the list, as it is now.
class AccessibleRows {
public:
    struct Row {
        std::int32_t index = -1;
        CellContainer* container = nullptr;
        bool header = false;
    };
    // The rows that have a cell, in row order.
    virtual std::vector<Row> realised_rows() const = 0;
    virtual bool rows_selectable() const = 0;
    virtual bool row_selected(std::int32_t row) const = 0;
    // The row the keyboard is on while the list has it, else -1.
    virtual std::int32_t keyboard_row() const = 0;

protected:
    ~AccessibleRows() = default;
};

// A row whose content widget carries this property reads as expandable,
// expanded or collapsed: 0 nothing to expand, 1 collapsed, 2 expanded.
inline constexpr const char* row_expansion_property = "vuro_row_expansion";

// Gives the list widgets (those that are AccessibleRows) and their row
// containers their interfaces as Qt first asks for them.
void install_list_accessibility();

// Tells screen readers the keyboard is now on the row of this container.
void notify_row_focus(QWidget* list, CellContainer* row);
// Tells screen readers the row's selection mark changed.
void notify_row_selection(CellContainer* row);

// What a reader was last told the row the keyboard is on reads as. The row
// reading otherwise under the keyboard (a download's row as it ends) is news
// a reader is told, once; while a progress bar in the row runs, its steps
// are not, where a reader was told nothing at all.
class KeyboardRowNews {
public:
    // The row was told taking the keyboard, as it reads now.
    void told(CellContainer* row);
    // The row the keyboard is on now (null for none) may read anew.
    void check(CellContainer* row);

private:
    QPointer<QWidget> row_;
    QString name_;
};

}  // namespace vuro::xaml::qt
