#pragma once

#include <functional>
#include <set>
#include <string>
#include <vector>

#include <QAbstractListModel>
#include <QListView>

#include "records/Moment.h"

namespace vantorel {

// The game's moments as rows ("Rebound  00:12 – 00:15  Shot Result: Made"), in start order.
class MomentRowsModel : public QAbstractListModel {
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;
    void setMoments(std::vector<Moment> moments);
    const std::vector<Moment>& moments() const { return moments_; }
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    static QString rowText(const Moment& moment);

private:
    std::vector<Moment> moments_;
};

// Where the timeline will go: the moments as a list whose selection is the timeline selection the
// layer buttons label, and whose double click moves the playhead to a moment's start.
class MomentsStandInList : public QListView {
    Q_OBJECT
public:
    explicit MomentsStandInList(QWidget* parent = nullptr);
    void setMoments(std::vector<Moment> moments, const std::set<std::string>& selected);

signals:
    void selectionChangedTo(const std::set<std::string>& ids);
    void momentActivated(const vantorel::Moment& moment);

private:
    MomentRowsModel model_;
    bool applying_ = false;
};

} // namespace vantorel
