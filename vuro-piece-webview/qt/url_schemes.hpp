// The schemes that serve the framework's virtual hosts inside the engine.
// Pages and the framework name them by https addresses under reserved
// .invalid hosts; the engine cannot serve https itself, so the request
// interceptor routes those addresses to these schemes (same host and path),
// and the host translates them back wherever an address leaves the engine.
#pragma once

#include <QString>

class QUrl;
class QWebEngineProfile;

namespace vuro::webview::qt {

inline constexpr char kResourceScheme[] = "vuro-resource";
inline constexpr char kAssetScheme[] = "vuro-asset";
inline constexpr char kAssetHostName[] = "vuro-assets.invalid";

// Installs the scheme handlers on a profile, once per profile.
void install_scheme_handlers(QWebEngineProfile* profile);

// The engine host that serves `folder` (empty: the executable's "assets"
// folder) to the views that map it: a label of its own before the asset host
// name, so views with different folders never read each other's files.
QString asset_engine_host(const QString& folder);
// Whether an engine host is the asset host under any label.
bool is_asset_engine_host(const QString& host);

// Marks the next request for a resource-scheme address as a navigation, so
// that a refusal with a page of its own is shown rather than failed.
void note_resource_navigation(const QUrl& url);

}  // namespace vuro::webview::qt
