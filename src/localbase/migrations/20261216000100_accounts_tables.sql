-- Accounts, workspaces and access: the tables. Policies, helpers and procedures follow in the
-- next migrations. Plain PostgreSQL over the auth schema of the hosted service.

create or replace function public.set_updated_at() returns trigger
language plpgsql
set search_path = ''
as $$
begin
  new.updated_at := now();
  return new;
end;
$$;

-- A company works in a workspace. A self-serve workspace was made by a sign-up for its creator.
create table public.workspaces (
  id uuid primary key default gen_random_uuid(),
  name text not null check (length(btrim(name)) > 0),
  created_by uuid references auth.users (id) on delete set null,
  self_serve boolean not null default false,
  created_at timestamptz not null default now(),
  updated_at timestamptz not null default now()
);

-- Filled from the sign-up metadata; the legal acceptance is stamped by the server.
create table public.profiles (
  id uuid primary key references auth.users (id) on delete cascade,
  email text,
  full_name text,
  business_name text,
  phone_number text,
  terms_url text,
  terms_version text,
  terms_document_sha256 text,
  privacy_url text,
  privacy_version text,
  legal_acceptance_client_recorded_at text,
  legal_accepted_at timestamptz,
  created_at timestamptz not null default now(),
  updated_at timestamptz not null default now()
);

-- One row per membership. A user may hold several rows in one workspace; removed members keep
-- their row with status 'removed'.
create table public.workspace_members (
  id uuid primary key default gen_random_uuid(),
  workspace_id uuid not null references public.workspaces (id) on delete cascade,
  user_id uuid not null references auth.users (id) on delete cascade,
  role text not null default 'member',
  company_role text not null default 'user',
  access_role text not null default 'site_manager',
  status text not null default 'active',
  job_title text,
  contact_phone text,
  home_location text,
  manager_member_id uuid references public.workspace_members (id) on delete set null,
  invited_email text,
  display_name text,
  can_view_commercial boolean not null default false,
  can_manage_programme boolean not null default false,
  can_manage_variations boolean not null default false,
  can_manage_delays boolean not null default false,
  can_approve_reports boolean not null default false,
  can_manage_users boolean not null default false,
  can_assign_projects boolean not null default false,
  last_seen_at timestamptz,
  created_at timestamptz not null default now(),
  updated_at timestamptz not null default now()
);
create index workspace_members_user_idx on public.workspace_members (user_id, workspace_id);
create index workspace_members_workspace_idx on public.workspace_members (workspace_id, created_at desc);

-- The project record. Status is stored in its written forms only.
create table public.projects (
  id uuid primary key default gen_random_uuid(),
  workspace_id uuid not null references public.workspaces (id) on delete cascade,
  project_name text not null,
  job_number text,
  project_visibility text not null default 'delivery',
  procurement_route text not null default 'unconfirmed',
  contractor_design boolean not null default false,
  design_stage text,
  design_approach text,
  client_name text,
  client_contact_name text,
  client_phone text,
  client_email text,
  client_address text,
  site_address text,
  project_start_date date,
  proposed_handover_date date,
  forecast_handover_date date,
  defects_start_date date,
  defects_end_date date,
  defects_inspection_date date,
  defects_liability_months integer,
  handover_status text,
  delay_notes text,
  status text default 'Planned',
  status_changed_at timestamptz,
  contract_value numeric,
  original_tender_sum numeric,
  purchase_order_value numeric,
  letter_of_intent_value numeric,
  purchase_order_reference text,
  current_valuation numeric,
  retention_percentage numeric,
  certified_percentage numeric,
  project_manager_name text,
  project_manager_phone text,
  project_manager_email text,
  site_manager_name text,
  site_manager_phone text,
  site_manager_email text,
  quantity_surveyor_name text,
  quantity_surveyor_phone text,
  quantity_surveyor_email text,
  archived_at timestamptz,
  archived_by uuid references auth.users (id) on delete set null,
  created_by uuid references auth.users (id) on delete set null,
  created_at timestamptz not null default now(),
  updated_at timestamptz not null default now(),
  constraint projects_status_check
    check (status is null or status in ('Planned', 'Active', 'Defects Period', 'On-Hold', 'Completed'))
);
create index projects_workspace_idx on public.projects (workspace_id, created_at desc);

create table public.project_assignments (
  id uuid primary key default gen_random_uuid(),
  project_id uuid not null references public.projects (id) on delete cascade,
  workspace_id uuid not null references public.workspaces (id) on delete cascade,
  member_id uuid references public.workspace_members (id) on delete cascade,
  user_id uuid references auth.users (id) on delete cascade,
  assignment_role text not null default 'site_manager',
  assignment_company_role text,
  assignment_scope text not null default 'assigned_user',
  can_view boolean not null default true,
  can_edit boolean not null default false,
  can_view_commercial boolean not null default false,
  can_update_programme boolean not null default false,
  can_manage_variations boolean not null default false,
  can_manage_delays boolean not null default false,
  can_assign_users boolean not null default false,
  can_generate_reports boolean not null default false,
  can_send_client_links boolean not null default false,
  assigned_by_member_id uuid references public.workspace_members (id) on delete set null,
  notes text,
  revoked_at timestamptz,
  assigned_at timestamptz not null default now(),
  created_at timestamptz not null default now(),
  updated_at timestamptz not null default now(),
  constraint project_assignments_project_member_key unique (project_id, member_id),
  constraint project_assignments_project_user_key unique (project_id, user_id),
  constraint project_assignments_assignee_check check (member_id is not null or user_id is not null)
);
create index project_assignments_workspace_idx on public.project_assignments (workspace_id, created_at desc);
create index project_assignments_member_idx on public.project_assignments (member_id);
create index project_assignments_user_idx on public.project_assignments (user_id);

create table public.project_assignment_audit (
  id uuid primary key default gen_random_uuid(),
  project_assignment_id uuid references public.project_assignments (id) on delete set null,
  project_id uuid references public.projects (id) on delete cascade,
  workspace_id uuid not null references public.workspaces (id) on delete cascade,
  member_id uuid,
  user_id uuid,
  action text not null check (action in ('created', 'updated', 'revoked', 'transferred')),
  assignment_scope text,
  changed_by_member_id uuid,
  changed_by_user_id uuid default auth.uid(),
  notes text,
  created_at timestamptz not null default now()
);
create index project_assignment_audit_workspace_idx on public.project_assignment_audit (workspace_id, created_at desc);

-- E-mail addresses are kept trimmed and lower-cased, so that look-ups compare by equality.
create table public.workspace_invitations (
  id uuid primary key default gen_random_uuid(),
  workspace_id uuid not null references public.workspaces (id) on delete cascade,
  invited_email text not null check (invited_email = lower(btrim(invited_email)) and invited_email like '%@%'),
  company_role text not null default 'user',
  access_role text not null default 'site_manager',
  status text not null default 'pending' check (status in ('pending', 'accepted', 'cancelled', 'expired')),
  display_name text,
  job_title text,
  contact_phone text,
  invited_by_member_id uuid references public.workspace_members (id) on delete set null,
  invited_by_user_id uuid references auth.users (id) on delete set null,
  expires_at timestamptz not null default now() + interval '14 days',
  accepted_at timestamptz,
  accepted_by_user_id uuid references auth.users (id) on delete set null,
  created_at timestamptz not null default now(),
  updated_at timestamptz not null default now()
);
create unique index workspace_invitations_pending_email_idx
  on public.workspace_invitations (workspace_id, invited_email) where status = 'pending';
create index workspace_invitations_email_idx on public.workspace_invitations (invited_email);

-- The owner's staff. Granted by hand on the server, never by the application.
create table public.platform_admins (
  user_id uuid primary key references auth.users (id) on delete cascade,
  created_at timestamptz not null default now()
);

create table public.account_deletion_requests (
  id uuid primary key default gen_random_uuid(),
  user_id uuid not null references auth.users (id) on delete cascade,
  workspace_id uuid references public.workspaces (id) on delete set null,
  scope text not null check (scope in ('personal_account', 'company_workspace')),
  note text,
  status text not null default 'pending' check (status in ('pending', 'completed', 'cancelled')),
  requested_at timestamptz not null default now(),
  created_at timestamptz not null default now(),
  updated_at timestamptz not null default now(),
  constraint account_deletion_requests_workspace_check check (scope = 'personal_account' or workspace_id is not null)
);
create unique index account_deletion_requests_pending_idx
  on public.account_deletion_requests (user_id, scope, coalesce(workspace_id, '00000000-0000-0000-0000-000000000000'::uuid))
  where status = 'pending';

-- One row per user, workspace, day and device group.
create table public.subscriber_usage_days (
  workspace_id uuid not null references public.workspaces (id) on delete cascade,
  user_id uuid not null references auth.users (id) on delete cascade,
  usage_date date not null,
  device_group text not null check (device_group ~ '^[a-z][a-z0-9_]{0,31}$'),
  first_seen_at timestamptz not null default now(),
  last_seen_at timestamptz not null default now(),
  report_count integer not null default 1,
  primary key (workspace_id, user_id, usage_date, device_group)
);

create trigger workspaces_set_updated_at before update on public.workspaces
  for each row execute function public.set_updated_at();
create trigger profiles_set_updated_at before update on public.profiles
  for each row execute function public.set_updated_at();
create trigger workspace_members_set_updated_at before update on public.workspace_members
  for each row execute function public.set_updated_at();
create trigger projects_set_updated_at before update on public.projects
  for each row execute function public.set_updated_at();
create trigger project_assignments_set_updated_at before update on public.project_assignments
  for each row execute function public.set_updated_at();
create trigger workspace_invitations_set_updated_at before update on public.workspace_invitations
  for each row execute function public.set_updated_at();
create trigger account_deletion_requests_set_updated_at before update on public.account_deletion_requests
  for each row execute function public.set_updated_at();

alter table public.workspaces enable row level security;
alter table public.profiles enable row level security;
alter table public.workspace_members enable row level security;
alter table public.projects enable row level security;
alter table public.project_assignments enable row level security;
alter table public.project_assignment_audit enable row level security;
alter table public.workspace_invitations enable row level security;
alter table public.platform_admins enable row level security;
alter table public.account_deletion_requests enable row level security;
alter table public.subscriber_usage_days enable row level security;
