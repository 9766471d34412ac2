#pragma once
// Builds a window's controls from one table: kind (the member's type), name, place and size in
// twips, caption, tab index and look; and its menu from another. Each control lands in its member.

#include "button3d.h"
#include "file_list_box.h"
#include "look.h"
#include "panel3d.h"
#include "twips.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QPushButton>

#include <algorithm>
#include <optional>
#include <span>
#include <variant>

namespace platform {

struct FontSpec {
    double points = 8.25;
    bool bold = true;
};

struct Look {
    std::optional<FontSpec> font;  // the default control font when absent
    std::optional<QColor> text;    // the standard colour when absent
    std::optional<QColor> back;    // the standard colour when absent
    bool transparent = false;      // the container shows through
    // 3-D panels
    Panel3D::Bevel outer = Panel3D::Bevel::Raised;
    Panel3D::Bevel inner = Panel3D::Bevel::None;
    int bevelWidth = 1;            // also the 3-D push button's
    Panel3D::Shading shading = Panel3D::Shading::Plain;
    // panels and labels
    Qt::Alignment align = Qt::AlignCenter;
    bool border = false;           // labels: a single-line border
    bool wrap = true;              // labels: wrap at word boundaries
    const char *picture = nullptr; // 3-D push buttons: a resource path
    const char *accessibleName = nullptr; // a picture button's spoken name
    // What a screen reader says a label is for. A label's name is its text, so it gets no name.
    const char *accessibleDescription = nullptr;
};

template <class Form>
struct ControlRow {
    using Slot = std::variant<Panel3D *Form::*, Button3D *Form::*, QPushButton *Form::*,
                              QLabel *Form::*, FileListBox *Form::*>;
    Slot slot;
    const char *name;
    TwipsRect rect;
    const char *caption = "";
    int tab = -1;
    Look look = {};
    Panel3D *Form::*container = nullptr; // the panel it lies in, when not the client area
};

template <class Form>
struct MenuRow {
    QAction *Form::*slot; // nullptr for a separator
    const char *name;
    const char *caption = nullptr;
};

namespace detail {
void applyLook(QWidget *w, const Look &look);
void applyLook(Panel3D *w, const Look &look);
void applyLook(Button3D *w, const Look &look);
void applyLook(QLabel *w, const Look &look);
inline void setCaption(Panel3D *w, const QString &c) { w->setCaption(c); }
inline void setCaption(QAbstractButton *w, const QString &c) { w->setText(c); }
inline void setCaption(QLabel *w, const QString &c) { w->setText(c); }
inline void setCaption(FileListBox *, const QString &) {}
// Chains the focusable widgets in tab-index order.
void applyTabOrder(std::vector<std::pair<int, QWidget *>> controls);
} // namespace detail

template <class Form>
void buildControls(Form &form, QWidget *client, std::span<const ControlRow<Form>> rows)
{
    std::vector<std::pair<int, QWidget *>> tabbed;
    for (const ControlRow<Form> &row : rows) {
        QWidget *parent = row.container ? static_cast<QWidget *>(form.*row.container) : client;
        std::visit(
            [&](auto slot) {
                using Widget = std::remove_pointer_t<std::remove_reference_t<decltype(form.*slot)>>;
                auto *w = new Widget(parent);
                form.*slot = w;
                w->setObjectName(QLatin1String(row.name));
                w->setGeometry(toPixels(row.rect));
                w->setProperty("tabIndex", row.tab);
                detail::applyLook(w, row.look);
                detail::setCaption(w, QString::fromLatin1(row.caption));
                if (row.tab >= 0)
                    tabbed.emplace_back(row.tab, w);
            },
            row.slot);
    }
    detail::applyTabOrder(std::move(tabbed));
}

template <class Form>
void buildMenu(Form &form, QMenu *menu, std::span<const MenuRow<Form>> rows)
{
    // The menu may open with a separator; Qt would hide it.
    menu->setSeparatorsCollapsible(false);
    for (const MenuRow<Form> &row : rows) {
        QAction *action = row.slot ? menu->addAction(QString::fromLatin1(row.caption))
                                   : menu->addSeparator();
        action->setObjectName(QLatin1String(row.name));
        if (row.slot)
            form.*row.slot = action;
    }
}

} // namespace platform
