#include "platform/controls/RichTextBox.h"
#include "platform/runtime/Error.h"
#include "tests/support/QwTest.h"
#include "textbox_control/ETextBox.h"
#include "platform/controls/PropertyBag.h"

using ctl::PropertyBag;

namespace {
// A bag that remembers which keys were read and written, in order.
class RecordingBag : public PropertyBag {
public:
    QVariant ReadProperty(const QString &name, const QVariant &defaultValue) const override
    {
        reads << name;
        return PropertyBag::ReadProperty(name, defaultValue);
    }
    void WriteProperty(const QString &name, const QVariant &value, const QVariant &defaultValue) override
    {
        writes << name;
        PropertyBag::WriteProperty(name, value, defaultValue);
    }
    mutable QStringList reads;
    QStringList writes;
};

// A control whose every persisted property differs from its default.
void makeEverythingNonDefault(ETextBox &box)
{
    box.SetBackColor(QColor(10, 20, 30));
    box.SetEnabled(false);
    box.SetFont(QFont("Monospace", 17));
    box.SetBorderStyle(0);
    box.SetText("alpha beta");
    box.SetMaxLength(40);
    box.SetLocked(true);
    box.SetToolTipText("a tip");
    box.SetNumericOnly(true);
    box.SetSelText("stored string");
    box.SetAllowUserSearch(true);
    box.SetBackStyle(1);
    box.SetSelStart(6);
    box.SetSelLength(4);
}
} // namespace

class TestETextBoxPersistence : public QObject {
    Q_OBJECT
private slots:
    void savesAndLoadsInTheirOrder()
    {
        ETextBox box;
        makeEverythingNonDefault(box);
        RecordingBag bag;
        box.WriteProperties(bag);
        QCOMPARE(bag.writes,
                 (QStringList{"BackColor", "SelColor", "Enabled", "Font", "BorderStyle", "Text", "SelStart",
                              "SelText", "MaxLength", "Locked", "ToolTipText", "SelLength", "NumericOnly",
                              "SelStart", "SelText", "AllowUserSearch", "BackStyle", "ScrollBars"}));

        ETextBox loaded;
        loaded.ReadProperties(bag);
        QCOMPARE(bag.reads,
                 (QStringList{"BackColor", "SelColor", "Enabled", "Font", "BorderStyle", "Text", "SelStart",
                              "MaxLength", "Locked", "ToolTipText", "SelLength", "SelColor", "NumericOnly",
                              "SelStart", "SelText", "SelLength", "AllowUserSearch", "BackStyle"}));
    }

    // Saved, kept as bytes and loaded into a new control: every property
    // comes back, and the selected text is not put into the text twice.
    void roundTripKeepsEveryProperty()
    {
        ETextBox box;
        makeEverythingNonDefault(box);
        PropertyBag bag;
        box.WriteProperties(bag);
        PropertyBag reread;
        reread.SetContents(bag.Contents());

        ETextBox loaded;
        loaded.ReadProperties(reread);
        for (const char *name : {"BackColor", "Enabled", "Font", "BorderStyle", "Text", "MaxLength", "Locked",
                                 "ToolTipText", "NumericOnly", "SelStart", "SelText", "AllowUserSearch",
                                 "BackStyle", "SelLength"})
            QVERIFY2(loaded.property(name) == box.property(name), name);
        QCOMPARE(loaded.Text(), QStringLiteral("alpha beta"));
        QCOMPARE(loaded.txtBody->SelText(), QStringLiteral("beta"));
    }

    // An empty bag gives the documented defaults.
    void emptyBagGivesTheDefaults()
    {
        QWidget form;
        form.setFont(QFont("Serif", 15));
        ETextBox box(&form);
        box.SetNumericOnly(true);
        box.SetAllowUserSearch(true);
        box.ReadProperties(PropertyBag());
        QCOMPARE(box.BackColor(), QApplication::palette().color(QPalette::Base));
        QCOMPARE(box.Enabled(), true);
        QCOMPARE(box.Font(), form.font());
        QCOMPARE(box.BorderStyle(), 1);
        QCOMPARE(box.Text(), QStringLiteral("Text1"));
        QCOMPARE(box.MaxLength(), 0);
        QCOMPARE(box.Locked(), false);
        QCOMPARE(box.ToolTipText(), QString());
        QCOMPARE(box.NumericOnly(), false);
        QCOMPARE(box.SelStart(), 1);
        QCOMPARE(box.SelLength(), 0);
        QCOMPARE(box.SelText(), QString());
        QCOMPARE(box.AllowUserSearch(), false);
        QCOMPARE(box.BackStyle(), 0);
        QCOMPARE(box.txtBody->SelColor(), QColor(0, 0, 0));
    }

    // What equals its default is left out, so a control loaded from the
    // defaults saves nothing.
    void defaultsAreNotStored()
    {
        QWidget form;
        ETextBox box(&form);
        box.ReadProperties(PropertyBag());
        box.txtBody->SetSelColor(QApplication::palette().color(QPalette::Text));
        box.txtBody->SetScrollBars(0);
        PropertyBag bag;
        box.WriteProperties(bag);
        QCOMPARE(bag.Keys(), QStringList());
    }

    void initPropertiesClearsTheFlags()
    {
        ETextBox box;
        box.SetNumericOnly(true);
        box.SetAllowUserSearch(true);
        box.InitProperties();
        QVERIFY(!box.NumericOnly());
        QVERIFY(!box.AllowUserSearch());
    }

    void latestWriteOfAKeyDecides()
    {
        PropertyBag bag;
        bag.WriteProperty("SelStart", 5, 0);
        bag.WriteProperty("SelStart", 7, 1);
        QCOMPARE(bag.ReadProperty("SelStart", 0), QVariant(7));
        bag.WriteProperty("SelStart", 1, 1);
        QVERIFY(!bag.Contains("SelStart"));
        QCOMPARE(bag.ReadProperty("selstart", 42), QVariant(42));
    }

    void badStoredValuesRaiseErrors_data()
    {
        QTest::addColumn<QByteArray>("contents");
        QTest::newRow("not a bag") << QByteArray("plain text, not properties");
        QTest::newRow("cut short") << [] {
            PropertyBag bag;
            bag.WriteProperty("Text", "some text", "Text1");
            QByteArray bytes = bag.Contents();
            bytes.chop(4);
            return bytes;
        }();
    }
    void badStoredValuesRaiseErrors()
    {
        QFETCH(QByteArray, contents);
        PropertyBag bag;
        bag.WriteProperty("Text", "kept", "Text1");
        QVERIFY_THROWS_EXCEPTION(rt::Error, bag.SetContents(contents));
        QCOMPARE(bag.ReadProperty("Text"), QVariant("kept"));
    }

    void aValueOfTheWrongTypeIsRefused()
    {
        PropertyBag bag;
        bag.WriteProperty("BorderStyle", "thick", 1);
        ETextBox box;
        try {
            box.ReadProperties(bag);
            QFAIL("a border style of \"thick\" was accepted");
        } catch (const rt::Error &error) {
            QCOMPARE(error.Number(), 380L);
        }
    }
};

QW_TEST_MAIN(TestETextBoxPersistence)
#include "tst_etextbox_persistence.moc"
