/*
 * Edits one saved connection's settings: a label, a colour from a short list, and three
 * checkboxes. The dialog keeps the settings it was given, and settings() returns them with the
 * shown fields replaced. Protection follows a "production" label until the user clicks its box or
 * an explicit choice is already stored. settings() stores an explicit protection only when it
 * differs from what the settings would give without one.
 */
#include "dialogs/ConnectionSettingsDialog.h"

#include "lang/LanguageText.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QVBoxLayout>

namespace {
struct NamedColour {
    const char* value;
    const char* english;
    const char* chinese;
};
// The entry with no value is the None choice; each value string becomes the item data that
// settings() returns as the colour.
constexpr NamedColour kColours[] = {
    {"", "None", "无"},           {"#c00000", "Red", "红色"},   {"#e07000", "Orange", "橙色"},
    {"#d0b000", "Yellow", "黄色"}, {"#2e8b2e", "Green", "绿色"}, {"#2060c0", "Blue", "蓝色"},
    {"#7030a0", "Purple", "紫色"},
};

QIcon Swatch(const QString& colour)
{
    QPixmap p(16, 16);
    p.fill(Qt::transparent);
    // With no colour, the swatch stays transparent, so None shows an empty square.
    if (!colour.isEmpty()) {
        QPainter painter(&p);
        painter.fillRect(QRect(1, 1, 14, 14), QColor::fromString(colour));
    }
    return QIcon(p);
}

bool IsProductionLabel(const QString& label)
{
    // Whitespace and case are ignored: " Production " counts, "production-2" does not.
    return label.trimmed().compare(QLatin1String("production"), Qt::CaseInsensitive) == 0;
}
}   // namespace

ConnectionSettingsDialog::ConnectionSettingsDialog(const QString& connectionName, const ConnectionSettings& settings,
                                                   QWidget* parent)
    : QDialog(parent), labelEdit(new QLineEdit(this)), colourBox(new QComboBox(this)), protectedBox(new QCheckBox(this)),
      readOnlyBox(new QCheckBox(this)), manualCommitBox(new QCheckBox(this)), m_given(settings)
{
    setObjectName(QStringLiteral("ConnectionSettingsDialog"));
    setWindowTitle(OwnText("Connection settings: %1", "连接设置：%1").arg(connectionName));
    labelEdit->setObjectName(QStringLiteral("LabelEdit"));
    colourBox->setObjectName(QStringLiteral("ColourBox"));
    protectedBox->setObjectName(QStringLiteral("ProtectedBox"));
    readOnlyBox->setObjectName(QStringLiteral("ReadOnlyBox"));
    labelEdit->setPlaceholderText(OwnText("for example production", "例如 production"));
    labelEdit->setText(settings.label);
    bool known = false;
    for (const NamedColour& c : kColours) {
        colourBox->addItem(Swatch(QString::fromLatin1(c.value)), OwnText(c.english, c.chinese), QString::fromLatin1(c.value));
        // Compared without case, like the combo lookup below; a stored "#C00000" matches the red
        // entry.
        known = known || settings.colour.compare(QLatin1String(c.value), Qt::CaseInsensitive) == 0;
    }
    // The unknown colour is added with its own text as caption and as item data, so settings()
    // returns it unchanged if left selected.
    if (!known)   // a colour written into the settings file by hand stays choosable
        colourBox->addItem(Swatch(settings.colour), settings.colour, settings.colour);
    // MatchFixedString also ignores case for strings; if nothing matches, max turns -1 into 0 and
    // None is selected.
    colourBox->setCurrentIndex(std::max(0, colourBox->findData(settings.colour, Qt::UserRole, Qt::MatchFixedString)));
    protectedBox->setText(OwnText("Ask before UPDATE or DELETE without WHERE, DROP, TRUNCATE and ALTER run",
                                  "执行不带 WHERE 的 UPDATE 或 DELETE、DROP、TRUNCATE 和 ALTER 之前先询问"));
    // Starts from isProtected(), whether that comes from an explicit choice or from the label.
    protectedBox->setChecked(settings.isProtected());
    readOnlyBox->setText(OwnText("Read-only: nothing is written through this connection",
                                 "只读：不通过此连接写入任何内容"));
    readOnlyBox->setChecked(settings.readOnly);
    manualCommitBox->setObjectName(QStringLiteral("ManualCommitBox"));
    manualCommitBox->setText(OwnText("Manual commit: statements and edits stay in a transaction until Commit or Roll Back",
                                     "手动提交：语句和修改保留在事务中，直到提交或回滚"));
    manualCommitBox->setChecked(settings.manualCommit);
    // Until the user sets protection, it follows a "production" label.
    connect(protectedBox, &QCheckBox::clicked, this, [this] { m_protectedTouched = true; });
    // textEdited fires only for the user's typing, not for the setText above, so opening the
    // dialog never changes the box.
    connect(labelEdit, &QLineEdit::textEdited, this, [this](const QString& text) {
        // The box stops following the label once it has been clicked, or when the given settings
        // already hold an explicit protection.
        if (!m_protectedTouched && !m_given.protectedSetting)
            protectedBox->setChecked(IsProductionLabel(text));
    });

    auto* form = new QFormLayout;
    form->addRow(OwnText("Label:", "标签："), labelEdit);
    form->addRow(OwnText("Colour:", "颜色："), colourBox);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(protectedBox);
    layout->addWidget(readOnlyBox);
    layout->addWidget(manualCommitBox);
    auto* note = new QLabel(OwnText("Windows opened from now on follow these settings.", "此后打开的窗口采用这些设置。"), this);
    note->setWordWrap(true);
    layout->addWidget(note);
    layout->addWidget(buttons);
}

ConnectionSettings ConnectionSettingsDialog::settings() const
{
    ConnectionSettings s = m_given;
    // Trimmed, so a label made only of spaces is stored empty.
    s.label = labelEdit->text().trimmed();
    s.colour = colourBox->currentData().toString();
    s.readOnly = readOnlyBox->isChecked();
    s.manualCommit = manualCommitBox->isChecked();
    // Stored only when it differs from what the label implies, so it keeps following the label.
    ConnectionSettings implied = s;
    implied.protectedSetting.reset();
    // Example: the box is checked, and the settings without an explicit protection are protected
    // anyway, so nothing is stored and protection keeps following the label. Unchecking the box in
    // that case stores false.
    if (protectedBox->isChecked() == implied.isProtected())
        s.protectedSetting.reset();
    else
        s.protectedSetting = protectedBox->isChecked();
    return s;
}
