#pragma once

// A form window as Qt Designer hosts a custom widget, without Designer's own
// core: the form is the control's ancestor, so the control finds it with
// QDesignerFormWindowInterface::findFormWindow, and its cursor writes a
// property the way Designer's property sheet does, through the widget's own
// meta property, then marks the form changed. Designer's write re-enters the
// control's setter, so a plug-in that answers its own change notification by
// asking the form to write again recurses without end; the cursor counts how
// deep the writes nest and stops at a depth Designer would never reach.

#include <QDir>
#include <QUndoStack>
#include <QVBoxLayout>
#include <QtDesigner/QDesignerFormEditorInterface>
#include <QtDesigner/QDesignerFormWindowCursorInterface>
#include <QtDesigner/QDesignerFormWindowInterface>
#include <QtDesigner/QExtensionManager>

namespace designerform {

// Designer's core, holding only the extension manager the plug-in registers with.
class Core : public QDesignerFormEditorInterface {
public:
    Core() { setExtensionManager(new QExtensionManager(this)); }
};

class FormWindow;

class Cursor : public QDesignerFormWindowCursorInterface {
public:
    explicit Cursor(FormWindow *form) : m_form(form) {}

    // Deeper nesting than this means the writes never end.
    static constexpr int kRunawayDepth = 16;

    QStringList written;  // property names, in the order the form wrote them
    int deepest = 0;      // the deepest nesting of writes seen
    bool runaway = false; // the nesting reached kRunawayDepth

    QDesignerFormWindowInterface *formWindow() const override;
    bool movePosition(MoveOperation, MoveMode) override { return false; }
    int position() const override { return 0; }
    void setPosition(int, MoveMode) override {}
    QWidget *current() const override { return nullptr; }
    int widgetCount() const override { return 0; }
    QWidget *widget(int) const override { return nullptr; }
    bool hasSelection() const override { return false; }
    int selectedWidgetCount() const override { return 0; }
    QWidget *selectedWidget(int) const override { return nullptr; }
    void setProperty(const QString &, const QVariant &) override {}
    void setWidgetProperty(QWidget *widget, const QString &name, const QVariant &value) override;
    void resetWidgetProperty(QWidget *, const QString &) override {}

private:
    FormWindow *m_form;
    int m_depth = 0;
};

class FormWindow : public QDesignerFormWindowInterface {
public:
    FormWindow() : m_cursor(this), m_container(new QWidget(this))
    {
        auto *layout = new QVBoxLayout(this);
        layout->addWidget(m_container);
    }

    Cursor &formCursor() { return m_cursor; }

    QString fileName() const override { return {}; }
    QDir absoluteDir() const override { return {}; }
    QString contents() const override { return {}; }
    QStringList checkContents() const override { return {}; }
    bool setContents(QIODevice *, QString * = nullptr) override { return false; }
    Feature features() const override { return DefaultFeature; }
    bool hasFeature(Feature) const override { return true; }
    QString author() const override { return {}; }
    void setAuthor(const QString &) override {}
    QString comment() const override { return {}; }
    void setComment(const QString &) override {}
    void layoutDefault(int *, int *) override {}
    void setLayoutDefault(int, int) override {}
    void layoutFunction(QString *, QString *) override {}
    void setLayoutFunction(const QString &, const QString &) override {}
    QString pixmapFunction() const override { return {}; }
    void setPixmapFunction(const QString &) override {}
    QString exportMacro() const override { return {}; }
    void setExportMacro(const QString &) override {}
    QStringList includeHints() const override { return {}; }
    void setIncludeHints(const QStringList &) override {}
    ResourceFileSaveMode resourceFileSaveMode() const override { return SaveAllResourceFiles; }
    void setResourceFileSaveMode(ResourceFileSaveMode) override {}
    QtResourceSet *resourceSet() const override { return nullptr; }
    void setResourceSet(QtResourceSet *) override {}
    QDesignerFormEditorInterface *core() const override { return nullptr; }
    QDesignerFormWindowCursorInterface *cursor() const override { return const_cast<Cursor *>(&m_cursor); }
    int toolCount() const override { return 0; }
    int currentTool() const override { return 0; }
    void setCurrentTool(int) override {}
    QDesignerFormWindowToolInterface *tool(int) const override { return nullptr; }
    void registerTool(QDesignerFormWindowToolInterface *) override {}
    QPoint grid() const override { return {}; }
    QWidget *mainContainer() const override { return m_container; }
    void setMainContainer(QWidget *) override {}
    QWidget *formContainer() const override { return m_container; }
    bool isManaged(QWidget *) const override { return true; }
    bool isDirty() const override { return m_dirty; }
    QUndoStack *commandHistory() const override { return const_cast<QUndoStack *>(&m_history); }
    void beginCommand(const QString &) override {}
    void endCommand() override {}
    void simplifySelection(QList<QWidget *> *) const override {}
    void emitSelectionChanged() override {}
    QStringList resourceFiles() const override { return {}; }
    void addResourceFile(const QString &) override {}
    void removeResourceFile(const QString &) override {}
    void ensureUniqueObjectName(QObject *) override {}
    void manageWidget(QWidget *) override {}
    void unmanageWidget(QWidget *) override {}
    void setFeatures(Feature) override {}
    void setDirty(bool dirty) override { m_dirty = dirty; }
    void clearSelection(bool = true) override {}
    void selectWidget(QWidget *, bool = true) override {}
    void setGrid(const QPoint &) override {}
    void setFileName(const QString &) override {}
    bool setContents(const QString &) override { return false; }
    void editWidgets() override {}

private:
    Cursor m_cursor;
    QWidget *m_container;
    QUndoStack m_history;
    bool m_dirty = false;
};

inline QDesignerFormWindowInterface *Cursor::formWindow() const { return m_form; }

inline void Cursor::setWidgetProperty(QWidget *widget, const QString &name, const QVariant &value)
{
    if (m_depth >= kRunawayDepth) {
        runaway = true;
        return;
    }
    ++m_depth;
    deepest = qMax(deepest, m_depth);
    written << name;
    widget->setProperty(name.toLatin1().constData(), value);
    m_form->setDirty(true);
    --m_depth;
}

} // namespace designerform
