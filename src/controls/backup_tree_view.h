#pragma once
// One of the main form's two backup trees: a QTreeView over a BackupTreeModel with the form's
// grey background, the icons of the trees' strip, no header, one selected item, and drags that
// carry the item under the private MIME type of tree_item_mime.h. The video windows take the
// drops. A drag never takes the item out of the tree, whatever the drop's action (a Shift-drag
// ends as a move, and the item must stay: the view may still use its date record).
//
// GUI thread only; a child widget owned by its parent; owns its model.

#include <QTreeView>

class QDrag;

#include "controls/backup_tree_model.h"

namespace tarnwell::controls {

class BackupTreeView : public QTreeView {
    Q_OBJECT

  public:
    // treeId: kMultiChannelTreeId or kSingleChannelTreeId (also the object's name).
    BackupTreeView(const ssf::SearchTrees* trees, int treeId, QWidget* parent = nullptr);

    BackupTreeModel& Model() { return *m_model; }
    const BackupTreeModel& Model() const { return *m_model; }

    // The trees changed: shows them again, expanding the nodes that ask for it.
    void Reload();

    // The item being dragged, from the start of a drag until it ends; invalid otherwise.
    QModelIndex DragSource() const { return m_dragSource; }
    // How the last drag ended (Qt::IgnoreAction when it was dropped nowhere).
    Qt::DropAction LastDragResult() const { return m_lastDragResult; }

  signals:
    // A drag of `item` ended with `action`; the item is still in the tree.
    void dragEnded(const TreeItemRef& item, Qt::DropAction action);

  protected:
    void startDrag(Qt::DropActions supportedActions) override;
    // Runs the drag and returns how it ended; the system's drag loop unless replaced.
    virtual Qt::DropAction ExecDrag(QDrag& drag, Qt::DropActions supportedActions);

  private:
    void ExpandMarked(const QModelIndex& parent);

    BackupTreeModel* m_model;
    QPersistentModelIndex m_dragSource;
    Qt::DropAction m_lastDragResult = Qt::IgnoreAction;
};

}  // namespace tarnwell::controls
