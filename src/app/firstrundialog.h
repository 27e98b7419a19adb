#pragma once
#include "ports/portlist.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

// Asked once, on the first run in a place without data: where the program
// keeps its files and which port the collector is on. Accepting creates the
// folders; nothing is created or saved before that.
class FirstRunDialog : public QDialog
{
    Q_OBJECT
public:
    explicit FirstRunDialog(const QString &offeredFolder, QWidget *parent = nullptr);

    QString folder() const;
    PortEntry port() const;

public Q_SLOTS:
    void browseClick();
    void portsClick();
    void accept() override;

private:
    QLineEdit *folderEdit = nullptr;
    QComboBox *portBox = nullptr;
    QLabel *problem = nullptr;
    QList<PortEntry> ports_;
};

// Makes the data folder the working folder: the one the program was started
// in when it holds cache/ and data/, else the one chosen before, else asks
// with FirstRunDialog. False when the operator declined (the program ends).
bool enterDataFolder();
