/* Reads a recent-documents list with GLib's own bookmark reader and prints
   what it holds for one file: a reader of the desktop that shares no code
   with ours.
   xbel_probe LIST FILE: "count N" (bookmarks in the list), then for FILE
   "mime TYPE", "added SECONDS", one "app NAME|EXEC|COUNT" line per
   application; exit 1 when the list cannot be read, 2 when FILE is not in
   it. */
#include <glib.h>
#include <stdio.h>

int main(int argc, char** argv) {
  if (argc != 3) return 3;
  GBookmarkFile* list = g_bookmark_file_new();
  GError* error = NULL;
  if (!g_bookmark_file_load_from_file(list, argv[1], &error)) {
    fprintf(stderr, "%s\n", error->message);
    g_error_free(error);
    g_bookmark_file_free(list);
    return 1;
  }
  printf("count %d\n", g_bookmark_file_get_size(list));
  int result = 0;
  gchar* uri = g_filename_to_uri(argv[2], NULL, NULL);
  if (!uri || !g_bookmark_file_has_item(list, uri)) {
    result = 2;
  } else {
    gchar* mime = g_bookmark_file_get_mime_type(list, uri, NULL);
    printf("mime %s\n", mime ? mime : "");
    g_free(mime);
    GDateTime* added = g_bookmark_file_get_added_date_time(list, uri, NULL);
    printf("added %lld\n", added ? (long long)g_date_time_to_unix(added) : -1LL);
    gsize n = 0;
    gchar** apps = g_bookmark_file_get_applications(list, uri, &n, NULL);
    for (gsize i = 0; i < n; ++i) {
      gchar* exec = NULL;
      guint count = 0;
      g_bookmark_file_get_application_info(list, uri, apps[i], &exec, &count, NULL, NULL);
      printf("app %s|%s|%u\n", apps[i], exec ? exec : "", count);
      g_free(exec);
    }
    g_strfreev(apps);
  }
  g_free(uri);
  g_bookmark_file_free(list);
  return result;
}
