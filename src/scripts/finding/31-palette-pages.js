/*
 * Command palette: the layer that adds four pages (relation graph, forecast, prescription, appearance) near
 * the top of the palette's list.
 * Shared state: none. Wrapped names: buildCmdItems (layer: inserts the pages, keeps the first 12).
 */

const CMD_LAYER_INSERT_AT = 5;
const CMD_LAYER_MAX_ITEMS = 12;

const CMD_EXTRA_PAGES = [
  { title: 'Relations (Graphe)', sub: 'Réseau interactif', page: 'graphe', icon: findIcon('link') },
  { title: 'Prévisionnel', sub: 'Échéances', page: 'previsionnel', icon: findIcon('trendDown') },
  { title: 'Prescription', sub: 'Délais', page: 'prescription', icon: '<span class="cmd-emoji">⏱️</span>' },
  { title: 'Apparence', sub: 'Thème & couleurs', page: 'settings', icon: findIcon('palette') },
];

buildCmdItems = (function (previous) {
  return function (q) {
    const items = previous.call(this, q);
    const matches = cmdMatcher(q);
    // Each page goes to the same place, so past five items the four stand in reverse order.
    CMD_EXTRA_PAGES.filter((p) => matches(p.title, p.sub))
      .forEach((p) => items.splice(Math.min(items.length, CMD_LAYER_INSERT_AT), 0, cmdPageItem(p)));
    return items.slice(0, CMD_LAYER_MAX_ITEMS);
  };
})(buildCmdItems);
