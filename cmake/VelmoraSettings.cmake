# Build-time defaults of the search-service settings. A services.ini in the per-user
# config folder overrides them at run time (see src/research/services.*).
set(VELMORA_APPID_ENDPOINT "http://127.0.0.1:8765/GetAppID.asp" CACHE STRING "Application-id endpoint")
set(VELMORA_PRIMARY_ENDPOINT "http://127.0.0.1:8765/ysearch/web/v1/" CACHE STRING "Primary search endpoint")
set(VELMORA_FALLBACK_ENDPOINT "http://127.0.0.1:8765/xml.aspx" CACHE STRING "Fallback search endpoint")
set(VELMORA_APPID_PASSWORD "quorbel864209zed" CACHE STRING "Password of the application-id endpoint")
set(VELMORA_FALLBACK_APPID "5F0A7D3E92C6B1840E7F2A9D3C5B60E18A4F7D2C" CACHE STRING "Application id of the fallback service")
set(VELMORA_BLOCKED_DOMAIN "blocked.example" CACHE STRING "Domain whose result pages are never fetched")
set(VELMORA_REDIRECT_HOST "" CACHE STRING "Host of the web-links redirect page (empty: the buttons open the installed manual)")
if(VELMORA_REDIRECT_HOST STREQUAL "http://127.0.0.1:8765")
  # The old default pointed at a page nothing serves: build folders made with it get the manual.
  set_property(CACHE VELMORA_REDIRECT_HOST PROPERTY VALUE "")
endif()
set(VELMORA_HOMEPAGE "" CACHE STRING "Project home named in the User-Agent sent to search services (a contact address)")
