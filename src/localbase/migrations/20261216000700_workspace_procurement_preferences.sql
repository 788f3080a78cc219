-- The company's default procurement route for new leads and projects: one row per workspace,
-- holding the name of the mode ('both', 'traditional' or 'designBuild'). Readers treat a missing
-- row, or a name they do not know, as 'both'.
create table public.workspace_procurement_preferences (
  workspace_id uuid primary key references public.workspaces (id) on delete cascade,
  mode text not null default 'both',
  updated_at timestamptz not null default now()
);

create trigger workspace_procurement_preferences_set_updated_at
  before update on public.workspace_procurement_preferences
  for each row execute function public.set_updated_at();

alter table public.workspace_procurement_preferences enable row level security;

-- Every active member reads the company's preference; only company administrators set it.
create policy workspace_procurement_preferences_select on public.workspace_procurement_preferences for select
  using (public.is_active_workspace_member(workspace_id));
create policy workspace_procurement_preferences_insert on public.workspace_procurement_preferences for insert
  with check (public.is_company_admin(workspace_id));
create policy workspace_procurement_preferences_update on public.workspace_procurement_preferences for update
  using (public.is_company_admin(workspace_id)) with check (public.is_company_admin(workspace_id));
create policy workspace_procurement_preferences_delete on public.workspace_procurement_preferences for delete
  using (public.is_company_admin(workspace_id));
