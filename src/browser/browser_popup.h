// The plain window of the client's own in which a page's new window opens when the view
// does not take it over, as a browser would open it: a decorated window with a view
// related to the opener (the same session, cookies and web process), without the
// client's external object or command handling; whatever its page sends on the page
// script's channel is ignored.
#ifndef ARDENTIA_BROWSER_BROWSER_POPUP_H
#define ARDENTIA_BROWSER_BROWSER_POPUP_H

typedef struct _GtkWidget GtkWidget;
typedef struct _WebKitWebView WebKitWebView;

namespace ardentia {

class BrowserPopup {
 public:
  // Creates the window for a new page opened from `opener` and returns its view for the
  // engine to load into. The window is shown when the engine says the page is ready, and
  // goes (with this object) when it is closed by the user or by the page.
  static WebKitWebView* Open(WebKitWebView* opener);
  // The number of such windows open now.
  static int OpenCount();
};

}  // namespace ardentia

#endif
