/*
 * Shows one search tree in a single-selection view that items can be dragged out of but not
 * dropped into. The view creates its model as a child object and reads nodes through it. After the
 * trees change, Reload resets the model and then reopens the marked branches. A drag runs from
 * startDrag through ExecDrag, which blocks until the drop, and ends with the dragEnded signal.
 */
#include "controls/backup_tree_view.h"

#include <QDrag>
#include <QPalette>
#include <QPointer>

namespace tarnwell::controls {
namespace {

const QColor kTreeBackground{179, 179, 179};

}  // namespace

BackupTreeView::BackupTreeView(const ssf::SearchTrees* trees, int treeId, QWidget* parent)
    : QTreeView(parent), m_model(new BackupTreeModel(trees, treeId, this)) {
    // The tree's number serves as the object name, so the widget can be looked up by it.
    setObjectName(QString::number(treeId));
    setModel(m_model);
    setHeaderHidden(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setIconSize(QSize(16, 16));
    setDragEnabled(true);
    setDragDropMode(QAbstractItemView::DragOnly);
    setDefaultDropAction(Qt::CopyAction);
    setAcceptDrops(false);
    QPalette colours = palette();
    colours.setColor(QPalette::Base, kTreeBackground);
    colours.setColor(QPalette::Window, kTreeBackground);
    setPalette(colours);
    setAutoFillBackground(true);
}

// The order matters: the remembered index refers to the old nodes, and the reset folds every
// branch, so expanding comes last.
void BackupTreeView::Reload() {
    m_dragSource = QPersistentModelIndex();
    m_model->Reset();
    ExpandMarked(QModelIndex());
}

void BackupTreeView::ExpandMarked(const QModelIndex& parent) {
    const int rows = m_model->rowCount(parent);
    for (int row = 0; row < rows; ++row) {
        const QModelIndex child = m_model->index(row, 0, parent);
        const ssf::TreeNode* node = m_model->Node(child);
        // Only places, groups and folders are expanded; the hours of a date stay folded.
        if (node == nullptr || node->children.empty()) continue;
        if (node->expanded) expand(child);
        // The descent does not depend on the node's own mark, so marked branches inside a folded
        // one are already open when the user unfolds it.
        if (node->kind == ssf::NodeKind::kPlace || node->kind == ssf::NodeKind::kGroup) {
            ExpandMarked(child);
        }
    }
}

Qt::DropAction BackupTreeView::ExecDrag(QDrag& drag, Qt::DropActions supportedActions) {
    return drag.exec(supportedActions, Qt::CopyAction);
}

void BackupTreeView::startDrag(Qt::DropActions supportedActions) {
    const QModelIndex item = currentIndex();
    if (!item.isValid()) return;
    QMimeData* mime = m_model->mimeData({item});
    if (mime == nullptr) return;
    // Makes the dragged row the only selected one, so the highlight matches what is carried.
    selectionModel()->setCurrentIndex(item, QItemSelectionModel::ClearAndSelect);
    m_dragSource = item;
    // Taken before the drag because events still run during it, and a Reload then would invalidate
    // the index.
    const TreeItemRef ref = m_model->ItemRef(item);

    auto* drag = new QDrag(this);
    drag->setMimeData(mime);
    const QIcon icon = m_model->data(item, Qt::DecorationRole).value<QIcon>();
    if (!icon.isNull()) drag->setPixmap(icon.pixmap(iconSize()));
    // Unlike QAbstractItemView, the item stays whatever the action: nothing is removed here.
    QPointer<QDrag> alive(drag);
    m_lastDragResult = ExecDrag(*drag, supportedActions);
    // Qt may delete the drag object itself while or after it runs; the guarded pointer is then
    // null and the object is not touched again.
    if (alive) alive->deleteLater();
    m_dragSource = QPersistentModelIndex();
    // Sent last, when the drag source is already cleared and the result stored, so receivers find
    // the view at rest.
    emit dragEnded(ref, m_lastDragResult);
}

}  // namespace tarnwell::controls
