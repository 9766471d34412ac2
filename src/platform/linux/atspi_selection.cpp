// SPDX-License-Identifier: GPL-3.0-or-later
#include "atspi_selection.h"

#include <QAbstractItemView>
#include <QCoreApplication>
#include <QAccessible>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QItemSelectionModel>
#include <QPointer>
#include <QTimer>

// Qt's bridge answers every accessible object's calls through one virtual object on its own
// connection to the accessibility bus, named "a11y". That object is put behind the one here, which
// answers the Selection interface of lists (and says so in their interface list) and hands every
// other call to Qt's. A list's entries are its accessible children in row order.

namespace platform {

namespace {

// Lets a screen reader read and change which entries of a list view are highlighted.
// offerListSelection() sets a watch, and when accessibility turns on, placeAdaptor() runs from the
// event loop and swaps a SelectionAdaptor in at the bridge's path. From then on a call's object
// path is turned back into an accessible id, then into its view, and the answer is worked out from
// the view's selection model. No selection is stored here, so there is nothing to keep in step
// with the view.
const QString objectPrefix = QStringLiteral("/org/a11y/atspi/accessible");
const QString accessibleInterface = QStringLiteral("org.a11y.atspi.Accessible");
const QString selectionInterface = QStringLiteral("org.a11y.atspi.Selection");
const QString propertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");

// A bare interface element, since introspect() appends it to Qt's own XML. Its names and types
// have to match what answerSelection() and answerProperty() take and send, as dispatch goes by
// member name and never consults this text.
const char selectionXml[] =
    "  <interface name=\"org.a11y.atspi.Selection\">\n"
    "    <property name=\"NSelectedChildren\" type=\"i\" access=\"read\"/>\n"
    "    <method name=\"GetSelectedChild\"><arg direction=\"in\" type=\"i\"/>"
    "<arg direction=\"out\" type=\"(so)\"/></method>\n"
    "    <method name=\"SelectChild\"><arg direction=\"in\" type=\"i\"/><arg direction=\"out\" "
    "type=\"b\"/></method>\n"
    "    <method name=\"DeselectSelectedChild\"><arg direction=\"in\" type=\"i\"/>"
    "<arg direction=\"out\" type=\"b\"/></method>\n"
    "    <method name=\"IsChildSelected\"><arg direction=\"in\" type=\"i\"/><arg direction=\"out\" "
    "type=\"b\"/></method>\n"
    "    <method name=\"SelectAll\"><arg direction=\"out\" type=\"b\"/></method>\n"
    "    <method name=\"ClearSelection\"><arg direction=\"out\" type=\"b\"/></method>\n"
    "    <method name=\"DeselectChild\"><arg direction=\"in\" type=\"i\"/><arg direction=\"out\" "
    "type=\"b\"/></method>\n"
    "  </interface>\n";

// The reverse of pathOf(): a path ending in "/7" gives the object with id 7. A tail that is not an
// unsigned number, or an id no longer known to Qt, gives nullptr.
QAccessibleInterface *interfaceAt(const QString &path)
{
    if (!path.startsWith(objectPrefix + QLatin1Char('/')))
        return nullptr;
    bool ok = false;
    const QAccessible::Id id = path.mid(objectPrefix.size() + 1).toUInt(&ok);
    return ok ? QAccessible::accessibleInterface(id) : nullptr;
}

QString pathOf(QAccessibleInterface *iface)
{
    return objectPrefix + QLatin1Char('/') + QString::number(QAccessible::uniqueId(iface));
}

// The list at path, when it is one whose entries can be highlighted.
QAbstractItemView *listAt(const QString &path)
{
    QAccessibleInterface *iface = interfaceAt(path);
    if (!iface || !iface->isValid() || iface->role() != QAccessible::List)
        return nullptr;
    // The role alone does not prove that a view stands behind the object, so the cast decides. A
    // view refused here is left wholly to Qt's object and does not announce Selection.
    auto *view = qobject_cast<QAbstractItemView *>(iface->object());
    if (!view || !view->model() || !view->selectionModel()
        || view->selectionMode() == QAbstractItemView::NoSelection)
        return nullptr;
    return view;
}

// Gives each highlighted row once, in ascending order, whatever number of its columns is selected;
// indexes under a parent other than the view's root are left out. The order gives positions a
// meaning: with rows 5 and 2 highlighted the result is {2, 5}, so position 1 is row 5.
QList<int> selectedRows(QAbstractItemView *view)
{
    QList<int> rows;
    const QModelIndexList selected = view->selectionModel()->selectedIndexes();
    for (const QModelIndex &index : selected) {
        if (index.parent() == view->rootIndex() && !rows.contains(index.row()))
            rows << index.row();
    }
    std::sort(rows.begin(), rows.end());
    return rows;
}

QModelIndex entry(QAbstractItemView *view, int child)
{
    return child >= 0 ? view->model()->index(child, 0, view->rootIndex()) : QModelIndex();
}

// What Qt's bridge lists for an object, and Selection.
QStringList interfacesOf(QAccessibleInterface *iface)
{
    // This reply takes the place of the bridge's, so an interface missing from the list would be
    // hidden from the client even though Qt's object still answers it.
    QStringList names = {accessibleInterface, QStringLiteral("org.a11y.atspi.Component")};
    if (iface->actionInterface() || iface->valueInterface())
        names << QStringLiteral("org.a11y.atspi.Action");
    if (iface->textInterface())
        names << QStringLiteral("org.a11y.atspi.Text");
    if (iface->editableTextInterface())
        names << QStringLiteral("org.a11y.atspi.EditableText");
    if (iface->valueInterface())
        names << QStringLiteral("org.a11y.atspi.Value");
    if (iface->tableInterface())
        names << QStringLiteral("org.a11y.atspi.Table");
    names << selectionInterface;
    return names;
}

// Wraps Qt's virtual object and is also its QObject child, so it is deleted along with the object
// it forwards to.
class SelectionAdaptor : public QDBusVirtualObject {
public:
    SelectionAdaptor(QDBusVirtualObject *qt, QObject *parent) : QDBusVirtualObject(parent), qt_(qt)
    { }

    QDBusVirtualObject *qt() const { return qt_; }

    QString introspect(const QString &path) const override
    {
        const QString xml = qt_ ? qt_->introspect(path) : QString();
        return listAt(path) ? xml + QLatin1String(selectionXml) : xml;
    }

    bool handleMessage(const QDBusMessage &message, const QDBusConnection &connection) override
    {
        if (QAbstractItemView *view = listAt(message.path())) {
            if (message.interface() == selectionInterface)
                return answerSelection(view, message, connection);
            // Get and GetAll both name the interface in their first argument; property reads for
            // other interfaces fall through to Qt's object.
            if (message.interface() == propertiesInterface
                && message.arguments().value(0).toString() == selectionInterface)
                return answerProperty(view, message, connection);
            if (message.interface() == accessibleInterface
                && message.member() == QLatin1String("GetInterfaces")) {
                connection.send(message.createReply(interfacesOf(interfaceAt(message.path()))));
                return true;
            }
        }
        return qt_ && qt_->handleMessage(message, connection);
    }

private:
    bool answerSelection(QAbstractItemView *view, const QDBusMessage &message,
                         const QDBusConnection &connection)
    {
        const QString member = message.member();
        // Read before the member is known: a call without arguments, such as SelectAll, simply
        // gets 0 and does not use it.
        const int n = message.arguments().value(0).toInt();
        QItemSelectionModel *selection = view->selectionModel();
        const bool single = view->selectionMode() == QAbstractItemView::SingleSelection;
        QVariant answer;
        if (member == QLatin1String("GetSelectedChild")) {
            const QList<int> rows = selectedRows(view);
            QAccessibleInterface *list = QAccessible::queryAccessibleInterface(view);
            // Here n is a position among the highlighted rows, not a row. With {2, 5}, n = 1 gives
            // the child at row 5, and n = 2 gives the null reference.
            QAccessibleInterface *child =
                n >= 0 && n < rows.size() ? list->child(rows[n]) : nullptr;
            QDBusArgument reference;
            reference.beginStructure();
            reference << (child ? connection.baseService() : QString())
                      << QDBusObjectPath(child ? pathOf(child)
                                               : QStringLiteral("/org/a11y/atspi/null"));
            reference.endStructure();
            answer = QVariant::fromValue(reference);
        } else if (member == QLatin1String("SelectChild")) {
            const QModelIndex index = entry(view, n);
            // The selection model does not enforce the view's mode, so a single-selection list
            // must drop its old entry here.
            if (index.isValid())
                selection->select(index, single ? QItemSelectionModel::ClearAndSelect
                                                : QItemSelectionModel::Select);
            answer = index.isValid();
        } else if (member == QLatin1String("DeselectChild")
                   || member == QLatin1String("DeselectSelectedChild")) {
            // DeselectChild takes a row, DeselectSelectedChild a position among the highlighted
            // rows. With {2, 5}, the latter given 1 clears row 5, while DeselectChild given 1
            // finds row 1 not highlighted and answers false. A position out of range becomes -1,
            // which is never in the list.
            const QList<int> rows = selectedRows(view);
            const int row = member == QLatin1String("DeselectChild")
                                ? n
                                : (n >= 0 && n < rows.size() ? rows[n] : -1);
            const bool selected = rows.contains(row);
            if (selected)
                selection->select(entry(view, row), QItemSelectionModel::Deselect);
            answer = selected;
        } else if (member == QLatin1String("IsChildSelected")) {
            answer = selectedRows(view).contains(n);
        } else if (member == QLatin1String("SelectAll")) {
            if (!single)
                view->selectAll();
            answer = !single;
        } else if (member == QLatin1String("ClearSelection")) {
            selection->clearSelection();
            answer = true;
        } else {
            return false;
        }
        connection.send(message.createReply(answer));
        return true;
    }

    bool answerProperty(QAbstractItemView *view, const QDBusMessage &message,
                        const QDBusConnection &connection)
    {
        const int count = int(selectedRows(view).size());
        if (message.member() == QLatin1String("Get")
            && message.arguments().value(1).toString() == QLatin1String("NSelectedChildren")) {
            // Get must return a D-Bus variant, hence the wrapping; in GetAll the map's values
            // already travel as variants.
            connection.send(message.createReply(QVariant::fromValue(QDBusVariant(count))));
            return true;
        }
        if (message.member() == QLatin1String("GetAll")) {
            connection.send(
                message.createReply(QVariantMap{{QStringLiteral("NSelectedChildren"), count}}));
            return true;
        }
        return false;
    }

    // Turns null once the bridge's object is destroyed, which is why both overrides test it before
    // forwarding.
    QPointer<QDBusVirtualObject> qt_;
};

// Puts the adaptor in front of Qt's once the bridge has registered it; again after the bridge
// comes back with a new one.
void placeAdaptor()
{
    QDBusConnection bus(QStringLiteral("a11y"));
    if (!bus.isConnected())
        return;
    auto *registered = qobject_cast<QDBusVirtualObject *>(bus.objectRegisteredAt(objectPrefix));
    // Without the second test, a repeated activation would wrap the adaptor in another one.
    if (!registered || dynamic_cast<SelectionAdaptor *>(registered))
        return;
    // The path has to be free before another object can be registered on it.
    bus.unregisterObject(objectPrefix, QDBusConnection::UnregisterTree);
    auto *ours = new SelectionAdaptor(registered, registered);
    if (!bus.registerVirtualObject(objectPrefix, ours, QDBusConnection::SubPath)) {
        // Qt's goes back: the bridge must keep working without lists' selection.
        delete ours;
        bus.registerVirtualObject(objectPrefix, registered, QDBusConnection::SubPath);
    }
}

// The bridge turns accessibility on and then registers its object, in one call: look right after.
class BridgeWatch : public QAccessible::ActivationObserver {
public:
    void accessibilityActiveChanged(bool active) override
    {
        if (active)
            QTimer::singleShot(0, qApp, placeAdaptor);
    }
};

} // namespace

void offerListSelection()
{
    // Qt keeps only the pointer, so the observer has to outlive this call.
    static BridgeWatch watch;
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    QAccessible::installActivationObserver(&watch);
    // The observer hears only of changes, so accessibility that is already on is handled here.
    // Should both routes fire, the second finds the adaptor in place and stops.
    if (QAccessible::isActive())
        QTimer::singleShot(0, qApp, placeAdaptor);
}

} // namespace platform
