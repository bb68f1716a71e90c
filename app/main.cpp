#include "app/discoverer_app.h"

wxIMPLEMENT_APP(plim::DiscovererApp);
