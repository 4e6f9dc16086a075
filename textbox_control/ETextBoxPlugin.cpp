#include "textbox_control/ETextBoxPlugin.h"

#include "textbox_control/ETextBox.h"
#include "textbox_control/ETextBoxTaskMenu.h"
#include "platform/runtime/Twips.h"

#include <QIcon>
#include <QtDesigner/QDesignerFormEditorInterface>
#include <QtDesigner/QExtensionManager>

namespace {
// The size a newly placed control takes on a form.
constexpr int DesignWidth = 3735;
constexpr int DesignHeight = 1485;
} // namespace

ETextBoxPlugin::ETextBoxPlugin(QObject *parent) : QObject(parent) {}

QString ETextBoxPlugin::name() const
{
    return QStringLiteral("ETextBox");
}

QString ETextBoxPlugin::group() const
{
    return QStringLiteral("Kestrelpad");
}

QString ETextBoxPlugin::toolTip() const
{
    return QStringLiteral("Rich text box with find and replace");
}

QString ETextBoxPlugin::whatsThis() const
{
    return QStringLiteral("A rich-text-based text box with find and replace, highlighting and numeric-only input.");
}

QString ETextBoxPlugin::includeFile() const
{
    return QStringLiteral("textbox_control/ETextBox.h");
}

QIcon ETextBoxPlugin::icon() const
{
    return {};
}

bool ETextBoxPlugin::isContainer() const
{
    return false;
}

QWidget *ETextBoxPlugin::createWidget(QWidget *parent)
{
    auto *control = new ETextBox(parent);
    // Only Designer initialises the plug-in with its core; a program that
    // builds its forms through the plug-in runs the control in user mode.
    control->SetUserMode(m_core == nullptr);
    control->InitProperties();
    return control;
}

bool ETextBoxPlugin::isInitialized() const
{
    return m_core != nullptr;
}

void ETextBoxPlugin::initialize(QDesignerFormEditorInterface *core)
{
    if (m_core || !core)
        return;
    m_core = core;
    if (QExtensionManager *manager = core->extensionManager())
        manager->registerExtensions(new kestrelpad::ETextBoxTaskMenuFactory(manager),
                                    Q_TYPEID(QDesignerTaskMenuExtension));
}

QString ETextBoxPlugin::domXml() const
{
    return QStringLiteral("<ui language=\"c++\"><widget class=\"ETextBox\" name=\"ETextBox1\">"
                          "<property name=\"geometry\"><rect><x>0</x><y>0</y>"
                          "<width>%1</width><height>%2</height></rect></property>"
                          "</widget></ui>")
        .arg(rt::TwipsToPixelsX(DesignWidth))
        .arg(rt::TwipsToPixelsY(DesignHeight));
}
