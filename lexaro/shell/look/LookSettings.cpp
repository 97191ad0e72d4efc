#include "LookSettings.h"

#include <QFileInfo>
#include <QSettings>

#include "job/Paths.h"

namespace lexaro {

LinkSettings LinkSettings::load(const QString& appFolder) {
    LinkSettings links;
    const QString path = appFolder + "lexaro.conf";
    if (!QFileInfo::exists(path)) return links;
    QSettings file(path, QSettings::IniFormat);
    file.beginGroup("Links");
    links.releaseBaseUrl = file.value("ReleaseBaseUrl", links.releaseBaseUrl).toString();
    links.supportAddress = file.value("SupportAddress", links.supportAddress).toString();
    links.productSite = file.value("ProductSite", links.productSite).toString();
    links.followUsPage = file.value("FollowUs", links.followUsPage).toString();
    links.logoLink = file.value("LogoLink", links.logoLink).toString();
    return links;
}

LinkSettings LinkSettings::load() {
    return load(QString::fromStdString(AppFolder()));
}

}  // namespace lexaro
